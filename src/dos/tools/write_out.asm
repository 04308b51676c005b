; The T key: the whole text as stored, markup included, to a file or printer the reader
; names.

; writeOut (dispatch index 10): a name that can be created is replaced; only when creating
; fails and opening succeeds is the text written over the start of what is there, as a
; device takes it. Nothing is reported. Never returns: ends at the full redisplay.
writeOut:
    call clearTextWindow
    mov dx, 0x0200
    call placeHardwareCursor
    mov dx, writeOutPrompt
    mov ah, 0x09
    int 0x21
    mov si, fileNameField
    call editPromptField
    cmp al, promptCancelled
    je .done
    mov dx, fileNameField + 1
    xor cx, cx                  ; an ordinary file
    mov ah, 0x3C
    int 0x21
    jnc .write
    mov ax, 0x3D02              ; open for reading and writing
    int 0x21
    jc .done
.write:
    xchg bx, ax
    mov cx, [textLength]
    mov dx, textStart
    mov ah, 0x40
    int 0x21
    mov ah, 0x3E
    int 0x21
.done:
    jmp fullRedisplayPoint
