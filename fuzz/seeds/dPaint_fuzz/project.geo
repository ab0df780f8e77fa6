[Project]
type=map
[Map]
layers=2
pixels per mm=0
background colour=255,255,0
[Map-layer 1]
files=3
file 1=roads.dra
file 3=x.dra
label=Object ID
label style=yes
label font=none
label justify=Centre
label x=2.5
[map-layer 2]
label=data value
database=towns.dbf
