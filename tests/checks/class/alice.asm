; Alice's timer
; check "counts to fifteen first": after 30 a=1111 out=0001
        OUT  0001
        ADD  A, 0001
        JNC  0001
        OUT  1111
        JMP  0011
