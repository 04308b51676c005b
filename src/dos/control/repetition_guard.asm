; Some documents send the viewer round for ever without reading a key ("~/T" on the top
; page, a label command that lands on itself). The guard watches the departures that no key
; read separates and, once the same state comes round again, lets the reader out: between
; repetitions it waits for the next clock tick watching the keyboard, so the loop does not
; spin, a waiting Esc quits and any other key is read and acted on. Chains that do not
; repeat a state run exactly as written.
;
; Brent's cycle finding: one saved state, compared with every departure and moved on at each
; power of two, finds any cycle without keeping a history. The state compared is the
; departure, topLine and columnOffset, textAttribute, the flag bytes, and the search string
; with its length: all the markup can change while no key is read.

guardFresh      equ 0           ; no departure since the last key read
guardCounting   equ 1           ; departures counted, none came round yet
guardLooping    equ 2           ; the departures came round to a state seen before

; depart: AL = departRestart or departFullRedisplay, a departure taken while the loop draws
; a page or checks its flags; SP at loopStack. Returns when the departure goes on, keeping
; AL; or goes on at the key read (a key is waiting) or quits (Esc was waiting).
; Uses BX, CX, DX, SI, DI.
depart:
    mov [departure], al
    cmp byte [guardState], guardCounting
    je .counting
    ja .looping
    mov byte [guardState], guardCounting    ; the first departure since a key
    xor bx, bx
    mov [guardPower + 2], bx
    inc bx
    mov [guardPower], bx
    jmp .save
.counting:
    push ax
    xor al, al
    call walkFingerprint
    pop ax
    je .repeated
    ; Steps and power are 32-bit; the power stops growing at 2^30.
    add word [guardSteps], 1
    adc word [guardSteps + 2], 0
    mov bx, [guardSteps]
    cmp bx, [guardPower]
    jne .done
    mov bx, [guardSteps + 2]
    cmp bx, [guardPower + 2]
    jne .done
    cmp bh, 0x40
    jae .save
    shl word [guardPower], 1
    rcl word [guardPower + 2], 1
.save:
    xor bx, bx
    mov [guardSteps], bx
    mov [guardSteps + 2], bx
    push ax
    mov al, 1
    call walkFingerprint
    pop ax
.done:
    ret
.repeated:
    mov byte [guardState], guardLooping
.looping:
    ; Each key test is followed by two clock reads in a row: a machine that sleeps while a
    ; program reads a clock that stands still then sleeps until the tick, instead of
    ; alternating key tests and clock reads at full speed.
    push ax
    xor ah, ah
    int 0x1A
    mov si, cx
    mov di, dx
.watch:
    mov ah, 0x01
    int 0x16
    jz .tick
    cmp al, keyEsc
    jne keyReadPoint            ; the key is read and acted on
    xor ah, ah
    int 0x16
    jmp quitViewer
.tick:
    call .sameTick
    jne .goOn
    call .sameTick
    je .watch
.goOn:
    pop ax
    ret
.sameTick:
    xor ah, ah
    int 0x1A
    cmp cx, si
    jne .ticked
    cmp dx, di
.ticked:
    ret

; walkFingerprint: AL = 0 compares the live state with the saved one (out ZF set when
; equal), AL = 1 saves it. Uses BX, CX, SI, DI.
walkFingerprint:
    mov di, guardSaved
    mov bx, fingerprintParts
.part:
    mov si, [bx]
    mov cl, [bx + 2]
    xor ch, ch
    test al, al
    jz .compare
    rep movsb
    jmp .next
.compare:
    repe cmpsb
    jne .done
.next:
    add bx, 3
    cmp bx, fingerprintPartsEnd
    jb .part
.done:
    ret

; Where the state lies: an address and a length each.
fingerprintParts:
    dw departure
    db 1
    dw topLine
    db fingerprintView          ; topLine, columnOffset
    dw textAttribute
    db 1
    dw pendingMotion
    db fingerprintFlags         ; pendingMotion to showPosition
    dw searchLength
    db fingerprintSearch        ; searchLength, the capacity, the positions and terminator
fingerprintPartsEnd:

fingerprintView         equ columnOffset + 2 - topLine
fingerprintFlags        equ showPosition + 1 - pendingMotion
fingerprintSearch       equ searchField + 1 + searchCapacity + 1 - searchLength
fingerprintSize         equ 1 + fingerprintView + 1 + fingerprintFlags + fingerprintSearch

; guardKeyRead: the main loop read a key. guardKeyboardWatched: the reader had the keyboard
; all the same, a pause of the document read a key or automatic scrolling watched the
; keyboard before a step; chains through either are paced by the reader or the clock and
; left by a key as written, so they are no loop. Whatever came before is no repetition.
; Keeps every register.
guardKeyRead:
guardKeyboardWatched:
    mov byte [guardState], guardFresh
    ret

; runCommand asks whether Esc is to leave the loop: ZF set when the departures are looping.
guardIsLooping:
    cmp byte [guardState], guardLooping
    ret

guardState:
    db guardFresh
departure:
    db 0
guardPower:
    dd 1
guardSteps:
    dd 0
guardSaved:
    times fingerprintSize db 0
