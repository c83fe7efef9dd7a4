; Bob's timer: the last lamp is left out
; check "waits sixteen counts": after 33 out=0001 pc=3
        OUT  0001
        ADD  A, 0010
        JNC  0001
        OUT  1110
        JMP  0011
