[ref]
points=3
refs=A,"B",C

[A]
image x=10.000000
image y=20.000000
geo x=500010.000000
geo y=180020.000000

[B]
image x=110.5
image y=20
geo x=500110.5
geo y=180020
ignore=yes

[C]
image x=10
image y=220
geo x=500010
geo y=not a number
