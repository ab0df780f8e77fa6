[link 1]
user=mapper
password=secret
connection=Driver=pg;PWD=x;Database=roads
; a comment
