{
 "format": "korva-case",
 "version": 1,
 "name": "Anna",
 "birthDate": "01.02.1990",
 "testDate": "03.04.2025",
 "scales": [
  "SCHÖN-HÄSSLICH",
  "LUSTIG-TRAURIG",
  "AKTIV-PASSIV"
 ],
 "concepts": [
  "MUTTER",
  "VATER"
 ],
 "ratings": [
  [
   10,
   20,
   30
  ],
  [
   40,
   35,
   80
  ]
 ],
 "curConcept": 3,
 "curScale": 4,
 "complete": true,
 "corrections": [
  {
   "concept": 1,
   "scale": 1,
   "from": 0,
   "to": 10,
   "at": "2026-12-16T10:15:42+01:00"
  }
 ]
}