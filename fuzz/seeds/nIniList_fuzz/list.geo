[Map]
layers=3
[Map-layer 1]
id=1
[Map-layer 2]
id=2
extra=yes
[Map-layer 3]
id=3
