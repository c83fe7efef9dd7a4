; counter: shows 0, 1, 2 ... 15 on the output port, over and over.
; Register B holds the count; the output port shows B.

        mov  b, 0000    ; slot 0: start from zero
        out  b          ; slot 1: show the count
        add  b, 0001    ; slot 2: count up (15 + 1 wraps to 0)
        jmp  0001       ; slot 3: show it again
