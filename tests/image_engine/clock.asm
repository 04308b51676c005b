; INT 1Ah 00h: CX:DX the tick count, AL the midnight flag (SI the AX after it).
        bits 16
        cpu 8086
        org 0x100
        mov ax, 0x00FF
        int 0x1A
        mov si, ax
        int 0x20
