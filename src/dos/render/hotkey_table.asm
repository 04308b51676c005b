; The keys a document defines: 20 slots of an upper-cased key character (0xFF free) and a
; target of up to 10 upper-cased characters, reached through hotkeyTargetAddresses.

; defineHotkey ("~="): SI at the '='; out AL = the character to draw in the current column,
; SI after what the definition took. Uses AX, BX, CX, DI.
defineHotkey:
    inc si
    lodsb
    call upperCase
    mov ah, al                  ; the key
    lodsb                       ; the byte after it
    cmp al, '"'
    je .define
    xchg al, ah
    call findHotkeySlot
    jne .deleted
    mov byte [di], hotkeyFreeSlot
.deleted:
    mov al, ah
    ret
.define:
    mov al, ah
    call findHotkeySlot
    je .slotFound
    push ax
    mov al, hotkeyFreeSlot
    call findHotkeySlot
    pop ax
    jne .done                   ; table full: the key and the target are drawn as text
    mov [di], al
.slotFound:
    sub di, hotkeyKeys
    shl di, 1
    mov di, [hotkeyTargetAddresses + di]
    mov cx, hotkeyTargetLimit
.copy:
    lodsb
    call upperCase
    cmp al, '"'
    je .stored
    stosb
    loop .copy
.stored:
    xor al, al
    stosb
.done:
    ret

; findHotkeySlot: AL = a character; out ZF set and DI at the key byte of the lowest slot
; holding it, else ZF clear. With AL = 0xFF it finds the lowest free slot. Uses CX, DI.
findHotkeySlot:
    mov di, hotkeyKeys
    mov cx, hotkeySlots
    repne scasb
    lea di, [di - 1]
    ret

; jumpToHotkey (dispatch index 16): AL = the slot. An empty target goes back to the key read
; with nothing redrawn; else the target becomes the search text and the search goes on from
; the line after the top line. Never returns.
jumpToHotkey:
    xor ah, ah
    xchg bx, ax
    shl bx, 1
    mov si, [hotkeyTargetAddresses + bx]
    cmp byte [si], 0
    je keyReadPoint
    mov di, searchField + 1
    mov cx, hotkeyTargetSize
    rep movsb
    mov di, searchField + 1
    mov cx, hotkeyTargetSize
    xor al, al
    repne scasb
    mov ax, hotkeyTargetSize - 1
    sub ax, cx
    mov [searchLength], ax
    jmp continueSearch
