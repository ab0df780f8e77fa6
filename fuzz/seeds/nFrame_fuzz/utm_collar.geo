[projection]
projection code=31
[project]
title=Harbour <sheet>
[tokens]
sheet=4
[Map]
boxes=1
[Map-box 1]
type=map
width mm=200
height mm=150
frame-type=15
frame-top left=Sheet <sheet>|second line
frame-interval=0
frame-preview x=500000
frame-preview y=5650000
frame-preview scale=50000
frame-LL grid=8
