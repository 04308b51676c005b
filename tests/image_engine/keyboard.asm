; INT 16h: 01h test for a key (SI the flags after it, DI its AX), then 00h (BP the key).
        bits 16
        cpu 8086
        org 0x100
        mov ax, 0x0155
        int 0x16
        pushf
        pop si
        mov di, ax
        mov ah, 0x00
        int 0x16
        mov bp, ax
        int 0x20
