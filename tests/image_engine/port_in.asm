        bits 16
        cpu 8086
        org 0x100
        mov dx, 0x0060
        in al, dx
        int 0x20
