[Map-layer 1]
file=<root>roads.dra
file 2=<root parent>data/rivers.dra
[project]
title=T
filename=/maps/projects/a.geo
[Map]
layers=1
