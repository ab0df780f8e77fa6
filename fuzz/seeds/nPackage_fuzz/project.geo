[Project]
title=
[Map]
layers=1
boxes=1
[Map-layer 1]
files=1
file 1=roads.dra
mask file=m.dra
[Map-box 1]
filename=self
buttons=1
button 1-command=sub.geo
[Navigate]
guide map=g.dra
link-doc=roads.dra
