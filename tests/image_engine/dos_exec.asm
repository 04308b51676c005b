; INT 21h 4Ah, then 4Bh with a parameter block and a command tail. SI is set before; after
; the call SI, the flags in DI, AX, and SS:SP tell what DOS gave back.
        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x4A            ; keep 1A0h paragraphs
        mov bx, 0x01A0
        int 0x21
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov bx, block
        mov dx, program
        mov si, 0x5151
        mov ax, 0x4B00
        int 0x21
        pushf
        pop di
        int 0x20
program db "C:\COMMAND.COM", 0
tail    db 6, "/C dir", 13
block   dw 0, tail, 0, 0x005C, 0, 0x006C, 0
