; MHIDE.COM: has the mouse driver hide its cursor (INT 33h function 2), as a program that
; uses the mouse leaves it.

bits 16
cpu 8086
org 0x100

    mov ax, 0x0002
    int 0x33
    mov ax, 0x4C00
    int 0x21
