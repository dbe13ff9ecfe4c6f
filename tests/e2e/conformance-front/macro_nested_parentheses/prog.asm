#define sum(a,b) a+b
#define pair(x) [x]
 x sum(1, (2,3))
 y pair(sum((4),5))
 z sum(1,pair((6,7)))
 w sum((a,b),(c,(d,e)))
