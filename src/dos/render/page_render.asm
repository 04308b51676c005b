; Drawing the document into the text window, carrying out its tilde markup as it draws.

; renderPage: the 23 rows from topLine; rows past the last line stay as the clearing left
; them. Returns, unless a line's command leaves the page. Uses every register but BP.
renderPage:
    mov word [renderRow], 1
    mov bx, [topLine]
.row:
    mov ax, [entryCount]
    dec ax
    cmp bx, ax
    jge .done
    push bx
    call lineStart
    call skipColumnOffset
    jc .next
    call renderLine
.next:
    pop bx
    inc bx
    inc word [renderRow]
    cmp word [renderRow], textWindowBottom + 1
    jb .row
.done:
    ret

; lineStart: BX = line k; out SI = the position of its first byte (the LineTable word for
; k, which for k = entryCount - 1 is the end of the text). Keeps every other register.
lineStart:
    mov si, bx
    shl si, 1
    add si, [lineTableAddress]
    mov si, [si]
    ret

; skipColumnOffset: SI = a line start; skips columnOffset stored bytes. Out CF set when a
; CR or LF is among them, so that the row stays blank and none of the line's markup acts;
; else CF clear and SI after them. Uses AX, CX.
skipColumnOffset:
    mov cx, [columnOffset]
    test cx, cx
    jle .done
.skip:
    lodsb
    cmp al, 13
    je .lineEnded
    cmp al, 10
    je .lineEnded
    loop .skip
    clc
.done:
    ret
.lineEnded:
    stc
    ret

; renderLine: SI = position; draws on renderRow from column 0 until a CR or LF or 80
; columns. Returns when the line is drawn, unless a command leaves the page. Uses every
; register but BP.
renderLine:
    cmp byte [quitRequested], 0
    jne .done
    xor dl, dl
.column:
    mov dh, [renderRow]
    call setCursor
.sameColumn:
    lodsb
    cmp al, 13
    je .done
    cmp al, 10
    je .done
    cmp al, '~'
    jne .write
    mov al, [si]
    cmp al, '~'
    jne .notTilde
    inc si
    jmp short .write
.notTilde:
    cmp al, '='
    jne .notHotkey
    push dx
    call defineHotkey
    pop dx
    jmp short .write
.notHotkey:
    cmp al, '{'
    je .sameColumn
    cmp al, '/'
    jne .notCommand
    push dx
    call runEmbeddedCommand
    pop dx
    ; A command may have drawn a bar and so moved the cursor.
    jmp short .column
.notCommand:
    cmp al, '#'
    jne .notLabel
    inc si
    inc si
    jmp short .sameColumn
.notLabel:
    mov ah, al
    or ah, 0x20
    cmp ah, 'r'
    jne .notPosition
    inc si
    xor ah, ah
    cmp al, 'R'
    jne .position
    inc ah
.position:
    mov [showPosition], ah
    jmp short .nextColumn
.notPosition:
    call hexValue
    mov al, '~'
    jc .write
    call parseColourCode
    jmp short .sameColumn
.write:
    cmp byte [outputHidden], 0
    jne .nextColumn
    mov bl, [textAttribute]
    call writeCell
.nextColumn:
    inc dx
    cmp dl, screenColumns
    jb .column
.done:
    ret

; parseColourCode: SI at two bytes; when both are hexadecimal digits textAttribute becomes
; their value and SI moves past them, else nothing changes. Uses AX, CX.
parseColourCode:
    mov al, [si]
    call hexValue
    jc .done
    mov ah, al
    mov al, [si + 1]
    call hexValue
    jc .done
    mov cl, 4
    shl ah, cl
    or al, ah
    mov [textAttribute], al
    inc si
    inc si
.done:
    ret

; hexValue: AL a hexadecimal digit (either case); out CF clear and AL its value, or CF set.
hexValue:
    cmp al, '0'
    jb .done
    cmp al, '9'
    jbe .decimal
    and al, 0xDF
    cmp al, 'A'
    jb .done
    cmp al, 'F'
    ja .none
    sub al, 'A' - 10
    ret
.decimal:
    sub al, '0'
    ret
.none:
    stc
.done:
    ret
