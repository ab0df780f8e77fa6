[project]
title=Roads
filename=/m/roads.geo
[Map]
layers=2
[Map-layer 1]
name=roads
file type=DRA
files=2
file 1=a.dra
file 2=b.dra
directory=/tmp/
[Map-layer 2]
name=photo
file type=TIF
hidden=yes
