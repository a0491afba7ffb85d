{
    "format": "korva-case",
    "version": 1,
    "name": "Anna",
    "birthDate": "01.02.1990",
    "testDate": "03.04.2025",
    "scales": ["SCHÖN-HÄSSLICH", "LUSTIG-TRAURIG", "AKTIV-PASSIV"],
    "concepts": ["MUTTER", "VATER"],
    "ratings": [[10, 20, 30], [40, 35, 80]],
    "curConcept": 3,
    "curScale": 4,
    "complete": true
}
