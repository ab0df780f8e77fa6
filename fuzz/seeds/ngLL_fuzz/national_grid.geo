[projection]
code=0
