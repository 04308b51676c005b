; INT 21h 3Ch, 40h, 3Eh, 3Dh in turn. At the end DX holds the create's AX; CX the write's AX
; and BX its flags; BP the close's flags; SI the open's flags and DI its AX.
        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x3C            ; create: CX attribute, DS:DX name
        mov cx, 0x0020
        mov dx, name
        int 0x21
        mov dx, ax              ; the handle, or the error code
        push dx
        mov bx, 7
        mov ah, 0x40            ; write: BX handle, CX count, DS:DX buffer
        mov cx, 5
        mov dx, text
        int 0x21
        pushf
        pop di
        mov [written], ax
        mov [writeFlags], di
        mov ah, 0x3E            ; close: BX handle
        int 0x21
        pushf
        pop bp
        mov ax, 0x3D02          ; open for reading and writing
        mov dx, device
        int 0x21
        pushf
        pop si
        mov di, ax
        pop dx
        mov cx, [written]
        mov bx, [writeFlags]
        int 0x20
name    db "OUT.TXT", 0
device  db "LPT1", 0
text    db "hello"
written dw 0
writeFlags dw 0
