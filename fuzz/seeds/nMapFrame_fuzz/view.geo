[Project]
type=map
[Map]
layers=0
metres per pixel=2.5
centre x=5000
centre y=4000
x min limit=0
y min limit=0
x max limit=10000
y max limit=8000
