; STUB (helper B replaces this file): the prompt line editor

; editPromptField: not yet there.
