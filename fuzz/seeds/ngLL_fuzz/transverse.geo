[projection]
code=61
latitude=49
longitude=-2
scale factor=0.9996012717
easting=400000
northing=-100000
[datum]
name=OSGB36
ellipsoid=Airy 1830
dx=-446.448
dy=125.157
dz=-542.06
