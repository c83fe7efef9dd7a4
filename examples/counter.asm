; counter: shows 0, 1, 2 ... 15 on the output port, over and over.
; Register B holds the count; the output port shows B.

; What it does, as checks that `rezaro-run --check counter.asm` runs:
; check "starts at zero": after 2 out=0000
; check "counts up one by one": shows 0000, 0001, 0010, 0011
; check "wraps from 1111 to 0000": within 50 b=0000 carry=1
; check "keeps counting": never halts

        mov  b, 0000    ; slot 0: start from zero
        out  b          ; slot 1: show the count
        add  b, 0001    ; slot 2: count up (15 + 1 wraps to 0)
        jmp  0001       ; slot 3: show it again
