; INT 10h: every function the viewer calls, with registers of its own in, and what comes back.
; Ends with SI = AX and DI = BX after 0Fh, and with CX and BP = DX after 03h.
        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x02            ; set cursor: DH row, DL column
        mov dx, 0x0507
        int 0x10
        mov ax, 0x0601          ; scroll up one line, fill 1Fh
        mov bh, 0x1F
        mov cx, 0x0102          ; top 1, left 2
        mov dx, 0x174F          ; bottom 23, right 79
        int 0x10
        mov ax, 0x0700          ; scroll down, AL 0 blanks the window
        mov bh, 0x17
        mov cx, 0x1800
        mov dx, 0x184F
        int 0x10
        mov ax, 0x0941          ; write 'A' with 70h three times
        mov bx, 0x0070
        mov cx, 3
        int 0x10
        mov ax, 0x0E78          ; teletype 'x'
        int 0x10
        mov bx, 0xFFFF
        mov ah, 0x0F            ; read video mode
        int 0x10
        mov si, ax
        mov di, bx
        mov cx, 0xFFFF
        mov ah, 0x03            ; read cursor
        int 0x10
        mov bp, dx
        int 0x20
