middle:   ; a comment
;
#define HERE here:
HERE