	inb ;comment ;@clock=1 beep=0
OUTB
