; Drawing the document into the text window, carrying out its tilde markup as it draws.

; renderPage: the 23 rows from topLine; rows past the last line stay as the clearing left
; them. Returns, unless a line's command leaves the page. Uses every register but BP.
renderPage:
    mov word [renderRow], 1
    mov bx, [topLine]           ; BX = the line drawn on renderRow
.row:
    mov ax, [entryCount]
    dec ax                      ; AX = the LineTable entries less the end entry: the lines
    cmp bx, ax
    jge .done
    push bx                     ; the line: renderLine uses BX
    call lineStart              ; SI = the line's first byte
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
    shl si, 1                   ; SI = the entry's offset in the LineTable, 2 bytes an entry
    add si, [lineTableAddress]  ; SI = the entry's address
    mov si, [si]                ; SI = the entry: the line's position
    ret

; skipColumnOffset: SI = a line start; skips columnOffset stored bytes. Out CF set when a
; CR or LF is among them, so that the row stays blank and none of the line's markup acts;
; else CF clear and SI after them. Uses AX, CX.
skipColumnOffset:
    mov cx, [columnOffset]      ; CX = the bytes still to skip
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
; Within: SI the next byte of the line; DL the column, DH the row, as setCursor takes them;
; AL the byte read, then the character the column shows; AH the byte after a tilde in small
; letters, then showPosition's new value; BL the attribute for writeCell.
renderLine:
    cmp byte [quitRequested], 0
    jne .done
    xor dl, dl                  ; DL = column 0
.column:
    mov dh, [renderRow]         ; DH = the row, read again for each column
    call setCursor              ; keeps DX and SI
.sameColumn:
    lodsb                       ; AL = the byte at SI, SI after it
    cmp al, 13
    je .done
    cmp al, 10
    je .done
    cmp al, '~'
    jne .write
    mov al, [si]                ; AL = the byte after the tilde, SI still at it
    cmp al, '~'
    jne .notTilde
    inc si                      ; "~~": SI past the second tilde, AL = '~' drawn
    jmp short .write
.notTilde:
    cmp al, '='
    jne .notHotkey
    push dx                     ; the row and column, though defineHotkey's contract keeps DX
    call defineHotkey           ; SI at the '='; out AL = the character to draw, SI after it
    pop dx
    jmp short .write
.notHotkey:
    cmp al, '{'
    je .sameColumn              ; SI at the '{': read next, and drawn, in this column
    cmp al, '/'
    jne .notCommand
    push dx                     ; the row and column: runEmbeddedCommand uses DX
    call runEmbeddedCommand     ; SI at the '/'; out SI where the line goes on
    pop dx
    ; A command may have drawn a bar and so moved the cursor.
    jmp short .column
.notCommand:
    cmp al, '#'
    jne .notLabel
    inc si                      ; SI past the '#'
    inc si                      ; and past the label's name
    jmp short .sameColumn
.notLabel:
    mov ah, al                  ; AH = the byte after the tilde
    or ah, 0x20                 ; in small letters, so that one compare finds 'R' and 'r'
    cmp ah, 'r'
    jne .notPosition
    inc si                      ; SI past the 'R' or 'r'
    xor ah, ah                  ; AH = 0: "~r" hides the position
    cmp al, 'R'
    jne .position
    inc ah                      ; AH = 1: "~R" shows it
.position:
    mov [showPosition], ah
    jmp short .nextColumn       ; the cell is left unwritten
.notPosition:
    call hexValue               ; AL a digit's value (CF clear), or CF set; AL is lost either way
    mov al, '~'                 ; AL = the tilde, drawn when no colour code follows (MOV keeps CF)
    jc .write
    call parseColourCode        ; SI at the two digits; past them when both are digits
    jmp short .sameColumn
.write:
    cmp byte [outputHidden], 0
    jne .nextColumn
    mov bl, [textAttribute]     ; BL = the attribute, AL = the character for writeCell
    call writeCell
.nextColumn:
    inc dx                      ; DL = the next column (below 80, so DH is untouched)
    cmp dl, screenColumns
    jb .column
.done:
    ret

; parseColourCode: SI at two bytes; when both are hexadecimal digits textAttribute becomes
; their value and SI moves past them, else nothing changes. Uses AX, CX.
parseColourCode:
    mov al, [si]                ; AL = the first digit (the background)
    call hexValue
    jc .done
    mov ah, al                  ; AH = its value
    mov al, [si + 1]            ; AL = the second digit (the foreground)
    call hexValue
    jc .done
    mov cl, 4
    shl ah, cl                  ; AH = the background in the high nibble
    or al, ah                   ; AL = the attribute
    mov [textAttribute], al
    inc si
    inc si                      ; SI past the two digits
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
