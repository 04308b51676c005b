; The document scrolling by itself, one line per period of clock ticks, until a key or a
; line that comes into view asks for something else.

; autoScrollForwardKey (dispatch index 14), autoScrollBackwardKey (index 15), autoScroll
; (the flags check, AL = motionForward or motionBackward): the run, its direction kept in the
; auto-scroll direction byte. The period P is kept as the mask of the tick bits that stay
; equal within one block of P ticks, 0x10000 - P: halving P is an arithmetic shift of the
; mask to the right, doubling it a shift to the left. Never returns: ends at the status
; update, or wherever a line that a step draws leaves for.
autoScrollForwardKey:
    mov al, motionForward
    db 0x3D                     ; cmp ax, imm16: passes over the next instruction
autoScrollBackwardKey:
    mov al, motionBackward
autoScroll:
    mov [autoScrollDirection], al
    mov word [autoScrollMask], 0xFFF8   ; 8 ticks at every start
.keys:
    ; Ins and Del change the speed, the space bar pauses; any other key ends the run and
    ; stays in the buffer for the main loop.
    mov ah, 0x01
    int 0x16
    jz .wait
    cmp ah, scanIns             ; Ins: faster, down to 1 tick
    jne .notIns
    call .removeKey
    sar word [autoScrollMask], 1
    jmp .keys
.notIns:
    cmp ah, scanDel             ; Del: slower, up to 256 ticks
    jne .notDel
    call .removeKey
    cmp word [autoScrollMask], 0xFF00
    je .keys
    shl word [autoScrollMask], 1
    jmp .keys
.notDel:
    cmp al, keySpace
    jne .endRun
    call .removeKey
.pause:
    mov ah, 0x01
    int 0x16
    jz .pause
    cmp al, keySpace
    jne .endRun
    call .removeKey
.wait:
    call guardKeyboardWatched
    ; The step comes when the tick count enters the next block of P ticks.
    xor ah, ah
    int 0x1A
    mov bx, cx
    mov di, dx
    and di, [autoScrollMask]
.tick:
    xor ah, ah
    int 0x1A
    cmp cx, bx
    jne .step
    and dx, [autoScrollMask]
    cmp dx, di
    je .tick
.step:
    cmp byte [autoScrollDirection], motionForward
    jne .back
    call scrollForwardOneLine
    jmp .goesOn
.back:
    cmp word [topLine], 0
    je .status
    call scrollBackOneLine
.goesOn:
    ; The line just drawn may have asked for another motion.
    mov al, [pendingMotion]
    test al, al
    jz .keys
    cmp al, [autoScrollDirection]
    je .keys
.status:
    jmp statusUpdatePoint
.endRun:
    mov byte [pendingMotion], motionNone
    jmp statusUpdatePoint
.removeKey:
    xor ah, ah
    int 0x16
    ret

autoScrollMask:
    dw 0xFFF8
