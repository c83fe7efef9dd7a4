;@CLOCK=1 BEEP=0  (the slow clock, no beep)
; timer: lights the first lamp while it counts sixteen clock steps,
; then lights all four lamps and stays there.
; Register A counts up; the carry tells when it has gone round.

; What it does, as checks that `rezaro-run --check timer.asm` runs:
; check "first lamp at once": after 1 out=0001
; check "still counting": after 31 a=1111 out=0001
; check "all four lamps": after 34 out=1111 pc=4
; check "lamps in order": shows 0001, 1111
; check "stays lit": never halts

        OUT  0001       ; slot 0: show that the timer runs
        ADD  A, 0001    ; slot 1: count
        JNC  0001       ; slot 2: no carry yet, count again
        OUT  1111       ; slot 3: the time is up
        JMP  0011       ; slot 4: stay here
