; Reads the prefix as DOS builds it and the environment block through its word at 2Ch:
; AX the first two environment bytes, BX the word at 02h, CX the bytes at 00h, DX the bytes
; at 80h, SI the bytes at 5Ch; the environment is read again after a call into the PC, and
; DI holds its first two bytes then, BP the environment segment.
        bits 16
        cpu 8086
        org 0x100
        mov es, [0x2C]
        mov bp, es
        mov ax, [es:0]
        mov cl, [es:2]          ; more bytes of the same look
        mov cx, [0x00]
        mov dx, [0x80]
        mov si, [0x5C]
        push ax
        mov ah, 0x0F
        int 0x10
        pop ax
        mov bx, [0x02]
        mov di, [es:0]
        int 0x20
