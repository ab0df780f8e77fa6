[a]
x=<root>
[A]
y= <root parent>
=
noequals
