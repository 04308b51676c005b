        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x02
        int 0x13
        int 0x20
