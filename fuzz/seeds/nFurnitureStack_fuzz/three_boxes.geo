[project]
type=map
[Map]
boxes=3
metres per pixel=2
centre x=1000
centre y=1000
[Map-box 1]
type=title
title=Harbour
left mm=5
top mm=5
width mm=30
height mm=10
border style=shadow
[Map-box 2]
type=button
title=Go
buttons=2
button 1-name=One
button 1-command=one.geo
button 2-name=Two
button 2-command=http://example.org/a.html
anchor=bottom right
right mm=4
bottom mm=4
width mm=30
height mm=20
[Map-box 3]
type=scale bar
scale choice=2
left mm=5
top mm=40
width mm=40
height mm=8
background=opaque
