<osgb:FeatureCollection>
<osgb:topographicMember>
<osgb:TopographicArea fid='osgb1000000347644281'>
<osgb:featureCode>10053</osgb:featureCode>
<osgb:version>3</osgb:version>
<osgb:versionDate>2003-03-26</osgb:versionDate>
<osgb:theme>Land</osgb:theme>
<osgb:calculatedAreaValue>14.218750</osgb:calculatedAreaValue>
<osgb:descriptiveGroup>General Surface</osgb:descriptiveGroup>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polygon>
<gml:Polygon srsName='osgb:BNG'>
<gml:outerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>290100.000,92300.000 290200.000,92300.000 290200.000,92400.000 290100.000,92400.000 290100.000,92300.000</gml:coordinates>
</gml:LinearRing>
</gml:outerBoundaryIs>
<gml:innerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>290120.000,92320.000 290140.000,92320.000 290140.000,92340.000 290120.000,92320.000</gml:coordinates>
</gml:LinearRing>
</gml:innerBoundaryIs>
</gml:Polygon>
</osgb:polygon>
</osgb:TopographicArea>
</osgb:topographicMember>
</osgb:FeatureCollection>
