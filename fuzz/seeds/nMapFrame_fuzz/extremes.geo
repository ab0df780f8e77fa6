[Map]
metres per pixel=1e-300
centre x=-1e300
x max limit=1e308
y min limit=nan
