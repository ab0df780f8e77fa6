<?xml version='1.0' encoding='UTF-8'?>
<osgb:FeatureCollection fid='GDS-1'>
<osgb:queryExtent>
<osgb:Rectangle srsName='osgb:BNG'>
<gml:coordinates>290000.000,92000.000 291000.000,93000.000</gml:coordinates>
</osgb:Rectangle>
</osgb:queryExtent>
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
<osgb:cartographicMember>
<osgb:CartographicText fid='osgb1000000000004'>
<osgb:featureCode>10026</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2001-11-09</osgb:versionDate>
<osgb:theme>Roads Tracks And Paths</osgb:theme>
<osgb:anchorPosition>4</osgb:anchorPosition>
<osgb:font>2</osgb:font>
<osgb:height>2.5</osgb:height>
<osgb:orientation>1800</osgb:orientation>
<osgb:textString>Smith &amp; Sons</osgb:textString>
<osgb:descriptiveGroup>Road Or Track</osgb:descriptiveGroup>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:anchorPoint>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>290300.000,92700.000</gml:coordinates>
</gml:Point>
</osgb:anchorPoint>
</osgb:CartographicText>
</osgb:cartographicMember>
<osgb:cartographicMember>
<osgb:CartographicText fid='osgb1000000000005'>
<osgb:featureCode>10026</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2001-11-09</osgb:versionDate>
<osgb:theme>Terrain And Height</osgb:theme>
<osgb:anchorPosition>0</osgb:anchorPosition>
<osgb:textString></osgb:textString>
<osgb:anchorPoint>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>290310.000,92710.000</gml:coordinates>
</gml:Point>
</osgb:anchorPoint>
</osgb:CartographicText>
</osgb:cartographicMember>
</osgb:FeatureCollection>
