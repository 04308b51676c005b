; "~/X{command}": the command handed to the interpreter that COMSPEC names, with "/C".

; runCommand: SI after the 'X'. Gives back the memory above the package, then, when a '{'
; follows, clears the screen, runs the interpreter on the command and waits for a key after
; "Press any key to continue". Returns SI after the command, and CF set when Esc answered a
; command that the document runs again and again. Uses AX, BX, CX, DX, DI.
runCommand:
    ; Kept: the prefix, the image, the text and the LineTable, rounded up to a whole
    ; paragraph; the sum is formed without 16-bit wrap-around and is at most 4096.
    mov ax, textStart + 15
    cwd                         ; DX = 0 (textStart + 15 is below 0x8000)
    add ax, [textLength]
    adc dx, 0
    mov bx, [entryCount]
    add ax, bx
    adc dx, 0
    add ax, bx
    adc dx, 0
    mov bx, 0x1000
    test dx, dx
    jnz .resize
    mov cl, 4
    shr ax, cl
    xchg bx, ax
.resize:
    mov ah, 0x4A
    int 0x21
    lodsb
    cmp al, '{'
    jne .done                   ; no command: nothing run, the screen untouched
    ; The tail: count byte, "/C", a space, at most 123 characters, CR.
    mov di, commandTail + 1
    mov ax, '/C'
    stosw
    mov al, ' '
    stosb
    mov cx, commandLimit
    xor bl, bl
    call takeTextInBraces
    mov byte [di], 13
    xchg ax, di
    sub ax, commandTail + 1
    mov [commandTail], al
    mov ax, 0x0700              ; the whole screen blanked for the command
    mov bh, commandScreenAttribute
    xor cx, cx
    mov dx, 0x184F
    int 0x10
    xor dx, dx                  ; both cursors at the top left, whatever the output path:
    call placeHardwareCursor    ; the command's output starts in the corner
    mov [directCellOffset], dx
    mov [execParameterBlock + 4], cs
    mov [execParameterBlock + 8], cs
    mov [execParameterBlock + 12], cs
    call findComspec
    jc .message                 ; no interpreter: nothing run
    push si
    push ds
    mov bx, execParameterBlock
    mov [savedStack], ss
    mov [savedStack + 2], sp
    mov ds, [0x2C]
    mov ax, 0x4B00
    int 0x21
    ; DOS keeps no registers: the stack and the data segment come back from the image.
    mov ss, [cs:savedStack]     ; a move to SS holds interrupts off for the next instruction
    mov sp, [cs:savedStack + 2]
    cld
    pop ds
    push ds
    pop es
    pop si
.message:
    mov dx, pressAnyKeyMessage
    mov ah, 0x09
    int 0x21
    xor ah, ah
    int 0x16
    cmp al, keyEsc
    jne .done
    call guardIsLooping
    stc
    je .leave
.done:
    clc
.leave:
    ret

; findComspec: out CF clear and DX = the offset of the interpreter's path in the environment
; block: the NUL-terminated value after the first '=' whose seven preceding bytes spell
; COMSPEC; else CF set. The block's own double NUL ends the search. Uses AX, CX, DI, ES.
findComspec:
    push si
    mov es, [0x2C]
    xor di, di
    cmp byte [es:di], 0         ; a block without variables
    je .none
.at:
    mov si, comspecName
    mov cx, 8
    push di
    repe cmpsb
    pop dx
    je .found
    mov di, dx
    cmp word [es:di], 0         ; the last string's NUL and the block's
    je .none
    inc di
    jnz .at
.none:
    stc
.found:
    mov dx, di                  ; after the '='
    pop si
    push ds
    pop es
    ret

comspecName:
    db "COMSPEC="
