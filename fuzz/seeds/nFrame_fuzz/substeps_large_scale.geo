[Map-box 1]
frame-type=100
frame-substeps=4
frame-preview scale=2000
frame-scale imperial=yes
frame-grid=4
