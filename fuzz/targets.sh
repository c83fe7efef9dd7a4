# The fuzz targets and what each one runs with, for fuzz/run.sh and
# bench/fuzz.sh; paths are relative to the repository's root.

# Every target, in the order they run.
fuzz_targets="fuzz_assembly fuzz_assembly_file fuzz_assembly_embedded fuzz_directive
  fuzz_image_reader fuzz_disassembly fuzz_check_readers fuzz_check_spellings
  fuzz_check_evaluator fuzz_runner_options fuzz_trace"

max_len() {
  case $1 in
    fuzz_directive) echo 256 ;;
    fuzz_disassembly) echo 32 ;;
    fuzz_check_* | fuzz_runner_options) echo 1024 ;;
    fuzz_trace) echo 160 ;;
    fuzz_image_reader) echo 4200 ;;  # past the reader's limit of 4096 bytes
    *) echo 4096 ;;
  esac
}

# The assembly targets share their seeds.
seeds() {
  case $1 in
    fuzz_assembly_*) echo fuzz/corpus/fuzz_assembly ;;
    fuzz_check_readers | fuzz_check_spellings) echo fuzz/corpus/fuzz_checks ;;
    *) echo "fuzz/corpus/$1" ;;
  esac
}

dictionary() {
  case $1 in
    fuzz_image_reader) echo fuzz/image.dict ;;
    fuzz_check_*) echo fuzz/checks.dict ;;
    fuzz_runner_options) echo fuzz/options.dict ;;
    fuzz_trace) echo fuzz/trace.dict ;;
    *) echo fuzz/assembly.dict ;;
  esac
}
