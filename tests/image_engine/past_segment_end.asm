; A store through a 32-bit offset beyond 64 KB, which real mode refuses.
        bits 16
        cpu 386
        org 0x100
        mov ax, 0x1234
        a32 mov [dword 0x00010000], ax
        int 0x20
