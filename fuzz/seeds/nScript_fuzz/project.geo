[Project]
type=map
[Map]
layers=3
metres per pixel=1
centre x=32
centre y=24
pixels per mm=4
backgrounds=1
Background colour=200,220,255
[map-background 1]
filename=fuzz.geo
[Map-layer 1]
file type=dra
files=1
file 1=layer.dra
style choice=internal
label=object id
alternates=2
alternate 1=100
alternate 2=1000
2-style choice=2
[Map-layer 2]
file type=dra
files=1
file 1=layer.dra
style choice=3
mask=3
mask file=mask.dra
mask intensity=40
drop in=10
drop out=100000
[Map-layer 3]
file type=emf
files=1
file 1=missing.emf
mode=-2
hidden=yes
