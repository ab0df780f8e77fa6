[projection]
code=62
latitude=23
longitude=-96
north parallel=45
south parallel=33
