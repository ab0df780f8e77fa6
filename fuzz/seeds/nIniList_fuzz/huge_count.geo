[Map]
layers=2147483647
[Map-layer 1]
id=1
[Map-layer 7]
id=7
