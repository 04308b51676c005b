; Key translation: from a BIOS key word to an entry of the DispatchTable.

; readKey: waits for a key that maps to a dispatch index. Out: BL = dispatch index (BH
; undefined), AL = its argument (the label digit for index 0, the hotkey slot for index 16).
; Alt+K, the S switch and keys that map to nothing are handled here. Uses every register
; but SI, BP.
readKey:
    xor ah, ah
    int 0x16
    cmp ax, altK
    jne .translate
    call showHiddenMessage
    jmp readKey
.translate:
    call upperCase
    cmp al, hotkeyFreeSlot      ; a free slot matches no key
    je .functionKey
    call findHotkeySlot
    jne .functionKey
    xchg ax, di
    sub al, hotkeyKeys & 0xFF
    mov bl, dispatchHotkey
    ret
.functionKey:
    cmp ah, scanF1
    jb .outputSwitch
    cmp ah, scanF10
    ja .outputSwitch
    mov al, ah
    sub al, scanF1 - '1'
    cmp al, '1' + 9
    jne .labelDigit
    mov al, '0'
.labelDigit:
    mov bl, dispatchLabelJump
    ret
.outputSwitch:
    cmp al, 'S'
    jne .keyTable
    xor byte [outputPath], 1
    jmp readKey
.keyTable:
    test ah, ah
    jz readKey
    ; The last position would give index 18, which has no handler.
    mov al, ah
    mov di, keyTable
    mov cx, keyTableSize - 1
    repne scasb
    jne readKey
    xchg bx, di
    sub bl, keyTable & 0xFF
    ret

; showHiddenMessage: turns the stored message back the first time, then shows it on row 24
; over the status bar. Uses AX, BX, CX, DX, SI.
showHiddenMessage:
    cmp byte [hiddenMessageDecoded], 1
    je .show
    mov si, hiddenMessage
    mov cx, hiddenMessageSize
.invert:
    not byte [si]
    inc si
    loop .invert
    mov byte [hiddenMessageDecoded], 1
.show:
    mov dx, 0x1700
    call placeHardwareCursor
    mov si, hiddenMessage
    mov dx, 0x1800
    mov cx, hiddenMessageSize + 1
    jmp drawCells

; upperCase: AL upper-cased (only a to z change). Keeps every other register.
upperCase:
    cmp al, 'a'
    jb .done
    cmp al, 'z'
    ja .done
    sub al, 0x20
.done:
    ret
