; The N key: a line number typed on the status row becomes the top line.

; goToLine (dispatch index 13): up to three spaces, then digits, then a space, an empty
; position or the end of the four positions; whatever follows is ignored. Anything else is
; no number, and neither is one beyond entryCount. Not clamped: the line stands on row 1
; however few lines follow it. Never returns: ends at the full redisplay.
goToLine:
    mov si, lineNumberPrompt
    mov dl, lineNumberFieldColumn
    mov di, lineNumberField
    call promptOnStatusRow
    cmp al, promptCancelled
    je .done
    inc si
    cmp byte [si], 0
    je .done
    mov cx, 3
.space:
    cmp byte [si], ' '
    jne .digits
    inc si
    loop .space
.digits:
    xor ax, ax                  ; the number
    xor bx, bx                  ; the digits taken
.digit:
    cmp si, lineNumberField + 1 + lineNumberCapacity
    je .number
    mov cl, [si]
    sub cl, '0'
    cmp cl, 9
    ja .notDigit
    mov dx, 10
    mul dx
    xor ch, ch
    add ax, cx
    inc si
    inc bx
    jmp .digit
.notDigit:
    test bx, bx
    jz .done
    mov cl, [si]
    cmp cl, ' '
    je .number
    test cl, cl
    jnz .done
.number:
    cmp ax, [entryCount]
    ja .done
    test ax, ax
    jz .top
    dec ax
.top:
    mov [topLine], ax
.done:
    jmp fullRedisplayPoint
