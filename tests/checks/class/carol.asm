; Carol's timer does not assemble yet
; check "first lamp": after 1 out=0001
        OUT  0001
        ADD  A, 1
        JNC  0001
        OUT  1111
        JMP  0011
