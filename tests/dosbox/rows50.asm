; ROWS50.COM: sets the 50-line text screen of a VGA, as MODE CON LINES=50 does: the 8 x 8
; font loaded in the 400-line text mode (INT 10h function 11h, subfunction 12h), which the
; BIOS then counts as 50 rows (49 in its rows field).

bits 16
cpu 8086
org 0x100

    mov ax, 0x1112
    xor bl, bl
    int 0x10
    mov ax, 0x4C00
    int 0x21
