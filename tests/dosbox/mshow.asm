; MSHOW.COM: has the mouse driver show its cursor, as a program that uses the mouse leaves it:
; the driver reset first (INT 33h function 0, the cursor hidden once, in the middle of the
; screen), then shown (function 1), whatever programs before did with it.

bits 16
cpu 8086
org 0x100

    xor ax, ax
    int 0x33
    mov ax, 0x0001
    int 0x33
    mov ax, 0x4C00
    int 0x21
