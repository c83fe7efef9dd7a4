; @CLOCK=10BEEP=0
mov a, 0001 ; load
out b
jmp 0000
