[Project]
type=map
password=Þ±±ºóÝ°½
