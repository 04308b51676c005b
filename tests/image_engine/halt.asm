        bits 16
        cpu 8086
        org 0x100
        hlt
